#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace host {

/// What has arrived, in order. Any thread may add to it, read it and wait for an entry.
template <class Entry>
class Journal {
 public:
  /// In real time, and generous: only a module that has failed reaches it.
  static constexpr std::chrono::seconds kPatience{60};

  void add(Entry entry) {
    const std::lock_guard guard(lock);
    entries.push_back(std::move(entry));
    grown.notify_all();
  }

  std::vector<Entry> all() const {
    return matching([](const Entry& /*entry*/) { return true; });
  }

  std::vector<Entry> matching(auto matches) const {
    const std::lock_guard guard(lock);
    std::vector<Entry> found;
    std::ranges::copy_if(entries, std::back_inserter(found), matches);
    return found;
  }

  /// The entries so far, which the journal then forgets.
  std::vector<Entry> take() {
    const std::lock_guard guard(lock);
    return std::exchange(entries, {});
  }

  /// The first entry that matches, whether it has arrived or is yet to; none when time runs out.
  std::optional<Entry> waitFor(auto matches, std::chrono::seconds limit = kPatience) const {
    std::unique_lock guard(lock);
    const auto hasArrived = [&] { return std::ranges::any_of(entries, matches); };
    if (!grown.wait_for(guard, limit, hasArrived)) return std::nullopt;
    return *std::ranges::find_if(entries, matches);
  }

  /// The entry that arrives as the given one, counted from 0; none when time runs out.
  std::optional<Entry> waitForNumber(std::size_t number) const {
    std::unique_lock guard(lock);
    if (!grown.wait_for(guard, kPatience, [&] { return number < entries.size(); })) {
      return std::nullopt;
    }
    return entries[number];
  }

 private:
  mutable std::mutex lock;
  mutable std::condition_variable grown;
  std::vector<Entry> entries;  // guarded by lock
};

}  // namespace host
