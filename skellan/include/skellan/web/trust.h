// File: skellan/web/trust.h
//
// Extra trust anchors for the web clients' TLS checks, for tests that run
// their own certificate authority. The file's certificates are trusted in
// addition to the system trust store; every other check (chain, host name,
// TLS version) stays as it is, and nothing here can turn verification off.
// Any thread; a connection reads the setting when it starts.
#pragma once

#include <string>

namespace skellan::web {

// A PEM file of CA certificates; empty removes the extra anchors.
void set_extra_trust_anchors_file(std::string path);
std::string extra_trust_anchors_file();

}  // namespace skellan::web
