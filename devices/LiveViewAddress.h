#pragma once

#include <string>

// The zoxa address of a device's live view: "zoxa://user:password@host:port/mode=real&idc=1&ids=N",
// or without ":password" when the password is empty. Every "@" of the password is doubled so
// that the last single "@" still ends the credentials; the user name is taken as it is, the
// form's known limit that the panel library parses the same way.
// streamKind: 3 sub stream (ids=2), anything else the main stream (ids=1).
std::string LiveViewAddress(const std::string& user, const std::string& password, const std::string& host,
                            int port, int streamKind);
