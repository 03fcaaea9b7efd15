// ENet's socket functions, provided by the program so that every socket
// call of the ENet library (which makes them through its procedure linkage
// table) comes here. A socket with a registered datagram layer sends and
// receives through it; everything else goes to ENet's own functions, found
// behind ours with dlsym(RTLD_NEXT).
#include <dlfcn.h>
#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>

#include "qstl/net/datagram_layer.h"

namespace qstl::net {
namespace {

struct EnetSocketCalls {
  ENetSocket (*create)(ENetSocketType);
  int (*bind)(ENetSocket, const ENetAddress*);
  int (*get_address)(ENetSocket, ENetAddress*);
  int (*set_option)(ENetSocket, ENetSocketOption, int);
  int (*wait)(ENetSocket, enet_uint32*, enet_uint32);
  void (*destroy)(ENetSocket);
  int (*send)(ENetSocket, const ENetAddress*, const ENetBuffer*, size_t);
  int (*receive)(ENetSocket, ENetAddress*, ENetBuffer*, size_t);
};

template <typename Fn>
void resolve(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  if (fn == nullptr) {
    std::fprintf(stderr, "qstl: net: ENet's %s is missing\n", name);
    std::abort();
  }
}

const EnetSocketCalls& enet_calls() {
  static const EnetSocketCalls calls = [] {
    // Naming one of ENet's functions keeps the library among the program's
    // dependencies even when the program calls none of them itself.
    (void)enet_linked_version();
    EnetSocketCalls c{};
    resolve(c.create, "enet_socket_create");
    resolve(c.bind, "enet_socket_bind");
    resolve(c.get_address, "enet_socket_get_address");
    resolve(c.set_option, "enet_socket_set_option");
    resolve(c.wait, "enet_socket_wait");
    resolve(c.destroy, "enet_socket_destroy");
    resolve(c.send, "enet_socket_send");
    resolve(c.receive, "enet_socket_receive");
    return c;
  }();
  return calls;
}

}  // namespace

DatagramLayer::SocketCalls DatagramLayer::system_calls() { return SocketCalls{enet_calls().send, enet_calls().receive}; }

}  // namespace qstl::net

using qstl::net::DatagramLayer;
using qstl::net::enet_calls;

extern "C" {

ENetSocket enet_socket_create(ENetSocketType type) { return enet_calls().create(type); }

int enet_socket_bind(ENetSocket socket, const ENetAddress* address) { return enet_calls().bind(socket, address); }

int enet_socket_get_address(ENetSocket socket, ENetAddress* address) {
  return enet_calls().get_address(socket, address);
}

int enet_socket_set_option(ENetSocket socket, ENetSocketOption option, int value) {
  return enet_calls().set_option(socket, option, value);
}

int enet_socket_wait(ENetSocket socket, enet_uint32* condition, enet_uint32 timeout) {
  return enet_calls().wait(socket, condition, timeout);
}

void enet_socket_destroy(ENetSocket socket) {
  if (socket != ENET_SOCKET_NULL) enet_calls().destroy(socket);
}

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t count) {
  if (DatagramLayer* layer = DatagramLayer::lookup(socket)) return layer->socket_send(address, buffers, count);
  return enet_calls().send(socket, address, buffers, count);
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t count) {
  if (DatagramLayer* layer = DatagramLayer::lookup(socket)) return layer->socket_receive(address, buffers, count);
  return enet_calls().receive(socket, address, buffers, count);
}

}  // extern "C"
