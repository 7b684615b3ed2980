#pragma once
// Tells ThreadSanitizer of an order between threads that passes through a lock it cannot
// see (Qt is not built for it: its queue of posted events is such a lock). Nothing in
// other builds.
//
//   handedOver(&queue);                 // poster: all it did before comes first...
//   { UnrecordedAccesses quiet; ...Qt copies the call into its queue... }
//   takenOver(&queue);                  // receiver: ...before all it does after
#if defined(__SANITIZE_THREAD__)
extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}
#endif

namespace platform::fs {

inline void handedOver([[maybe_unused]] void* at) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(at);
#endif
}

inline void takenOver([[maybe_unused]] void* at) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(at);
#endif
}

// While it lives, what this thread reads and writes is not recorded: for the copy Qt makes
// of a call it queues after handedOver(), which the receiver reads only after takenOver().
class UnrecordedAccesses {
 public:
  UnrecordedAccesses() {
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_begin();
#endif
  }
  ~UnrecordedAccesses() {
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_end();
#endif
  }
  UnrecordedAccesses(const UnrecordedAccesses&) = delete;
  UnrecordedAccesses& operator=(const UnrecordedAccesses&) = delete;
};

}  // namespace platform::fs
