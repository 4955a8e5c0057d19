#pragma once

namespace warden {

// The failure code of a reply the server did not explain.
inline constexpr char kServerError[] = "server_error";

}  // namespace warden
