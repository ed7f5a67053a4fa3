#pragma once
// What the game asks of the page it runs in (the browser build only; elsewhere these refuse).

#include <string>

namespace kora::detail {

// Opens `address` in a new tab, cut off from this page (no opener, no referrer). The caller has
// checked the address against its allow-list. False where there is no page, or the browser blocked it.
bool OpenInNewTab(const std::string& address);

}  // namespace kora::detail
