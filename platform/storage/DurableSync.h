#pragma once
// Where the files the store writes are not durable by themselves (in the browser they live in
// memory and reach the page's IndexedDB only when the page copies them over), every committed
// write is followed by such a copy, and the store counts as saved only once the copy has finished.
// On desktop the database's own sync is the durable step, and these do nothing.

namespace kora::detail {

// Starts copying the data folder to durable storage (a copy already running is followed by one more).
void StartDurableSync();
// True while a copy started by StartDurableSync has not finished.
bool DurableSyncPending();

}  // namespace kora::detail
