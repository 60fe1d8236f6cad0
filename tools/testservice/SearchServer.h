// The profile search server (TCP 29901): one request a connection, matched
// against the accounts, answered a page at a time.
#pragma once

#include <memory>

#include "tools/testservice/Service.h"

namespace testservice {

// Matches a reply holds; more are left for the next page.
constexpr int kSearchPageSize = 3;

std::unique_ptr<Server> MakeSearchServer();

}  // namespace testservice
