#include "ui/window_texts.h"

#include "encoding/native_name.h"

namespace appdu {

// Every character of these texts is in code page 936, so the lossless
// conversion of a native name gives exactly their 936 bytes.
Text WindowText(std::string_view utf8) { return TextFromNativeName(utf8); }

}  // namespace appdu
