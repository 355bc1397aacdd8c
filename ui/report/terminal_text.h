#pragma once

#include <string>
#include <string_view>

namespace appdu {

// Native bytes made safe to write to a terminal: valid UTF-8 passes through,
// and every byte that could move the cursor or change colours is escaped in
// the manner of `ls -b` and ncdu: C0 controls as \a \b \t \n \v \f \r \e or
// \xHH, DEL as \x7f, a C1 control as its two UTF-8 bytes (\xc2\x9b), a byte
// that is not valid UTF-8 as \xHH. A literal backslash is written \\, so
// every backslash in the result starts an escape and the bytes can be
// recovered.
//
// Where the backslash is the path separator (Windows) it is never part of a
// name and is written as it is, so paths read as Windows writes them; each
// byte to escape is written <xHH> there instead, and "<" (which Windows
// names cannot hold) as <x3c>, so every "<" starts an escape.
std::string TerminalSafe(std::string_view native);

}  // namespace appdu
