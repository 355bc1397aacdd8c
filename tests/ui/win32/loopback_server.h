#pragma once

#include <memory>
#include <string>

namespace appdu::testing {

// A one-request HTTP server on 127.0.0.1, in a thread of its own: keeps the
// request's head and answers "ok".
class OneRequestServer {
 public:
  OneRequestServer();
  ~OneRequestServer();
  OneRequestServer(const OneRequestServer&) = delete;
  OneRequestServer& operator=(const OneRequestServer&) = delete;

  int Port() const;
  // The request's head, once the server has answered (waits for that).
  std::string Request();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The value of a header in a request's head, or "<none>".
std::string HeaderValue(const std::string& head, const std::string& name);

}  // namespace appdu::testing
