#pragma once
#include <string>

class Obj;

// Store purchase reports the server has not yet answered for good. Each report sent for a
// completed store purchase is kept on disk under its order id until a final reply comes, so
// a report lost to a closed socket, a time-out or a quit is sent again after the next login.
// The file is rewritten whole (temporary file, then rename). Main thread.
namespace GameScreenPurchases {

// The file in the writable folder.
std::string path();
// Keeps the request (code and params) of the order.
void keep(const std::string& orderId, int code, Obj* params);
// Forgets the order; false when it was not kept.
bool forget(const std::string& orderId);
bool isKept(const std::string& orderId);
int count();
// Sends every kept report again (over the realtime socket); returns how many.
int resendAll();
// Whether a reply with this ec settles the order: success, or a refusal the server will give
// again for the same report (bad receipt or package, not this player's order, not allowed).
// Transport failures, session errors and server faults leave it open.
bool isFinal(int ec);

}  // namespace GameScreenPurchases
