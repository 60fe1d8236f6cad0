// The statistics web server (TCP 29980): GET of the game's pages under
// "/krex2004ps2/". A page is the file of its name in DIR/web, where the
// name's "?" reads "_" ("krex_viewplayer2.asp?7" is DIR/web/krex_viewplayer2.asp_7);
// without one the news is a line of greeting and the leaders', player and
// rank pages are empty. Every request is a line of DIR/web.log. Its modes
// misbehave as a broken server would: "web-silent", "web-early-close",
// "web-oversized", "web-error", and "web-chunked" (well-formed, in chunks).
#pragma once

#include <memory>
#include <string>

#include "tools/testservice/Service.h"

namespace testservice {

constexpr int kWebPort = 29980;
// The oversized mode's body, past anything a console takes.
constexpr size_t kWebOversizedBody = 1024 * 1024;

std::unique_ptr<Server> MakeHttpServer();

// The file of a page's path in the folder, or empty when the path names no
// page of ours (outside "/krex2004ps2/", or with characters a name has not).
std::string WebPageFile(const std::string& dir, const std::string& path);

}  // namespace testservice
