/*
 * Serves a single HTTP request on the loopback address from its own thread. The constructor binds
 * the listener to port 0 so the system picks a free port, reads that port back and starts Serve.
 * Serve accepts one client, keeps its head and answers "ok". Request joins the thread first, so
 * the string is never read while the thread writes it. The destructor closes the listener before
 * joining, so a waiting accept fails and the join returns.
 */
#include "loopback_server.h"

#include <winsock2.h>

#include <thread>

namespace appdu::testing {

struct OneRequestServer::State {
  bool started = false;
  SOCKET listener = INVALID_SOCKET;
  int port = 0;
  std::string request;
  std::thread thread;

  void Serve() {
    const SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    char buffer[4096];
    // Reads only up to the blank line that ends the head; a closed or failed connection ends the
    // loop early.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    const char answer[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
    send(client, answer, sizeof answer - 1, 0);
    closesocket(client);
  }
};

OneRequestServer::OneRequestServer() : state_(std::make_unique<State>()) {
  WSADATA data;
  state_->started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  state_->listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length);
  state_->port = ntohs(address.sin_port);
  listen(state_->listener, 1);
  state_->thread = std::thread([state = state_.get()] { state->Serve(); });
}

OneRequestServer::~OneRequestServer() {
  closesocket(state_->listener);
  if (state_->thread.joinable()) state_->thread.join();
  if (state_->started) WSACleanup();
}

int OneRequestServer::Port() const { return state_->port; }

std::string OneRequestServer::Request() {
  if (state_->thread.joinable()) state_->thread.join();
  return state_->request;
}

std::string HeaderValue(const std::string& head, const std::string& name) {
  // The leading \r\n lets only a header line match, never the request line; matching is
  // case-sensitive.
  const std::string key = "\r\n" + name + ": ";
  const std::size_t at = head.find(key);
  if (at == std::string::npos) return "<none>";
  const std::size_t start = at + key.size();
  return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace appdu::testing
