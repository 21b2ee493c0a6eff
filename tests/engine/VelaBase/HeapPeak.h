// The peak of live heap bytes over a stretch of code, from the sanitizer allocator's hooks.
// Without a sanitizer nothing is measured and Measured() is false.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VELA_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELA_HEAP_HOOKS 1
#endif
#endif

#ifdef VELA_HEAP_HOOKS
// The sanitizer runtime's allocator interface (declared here: not every compiler ships its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
int __sanitizer_get_ownership(const volatile void* p);
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace heappeak {

inline std::atomic<int64_t> g_live{0};
inline std::atomic<int64_t> g_peak{0};

#ifdef VELA_HEAP_HOOKS
inline void OnMalloc(const volatile void*, size_t size)
{
    int64_t now = g_live.fetch_add(int64_t(size)) + int64_t(size);
    int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
inline void OnFree(const volatile void* p)
{
    if (p && __sanitizer_get_ownership(p))
        g_live.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)));
}
#endif

}  // namespace heappeak

class THeapPeak {
public:
    THeapPeak()
    {
#ifdef VELA_HEAP_HOOKS
        static const bool installed = (__sanitizer_install_malloc_and_free_hooks(&heappeak::OnMalloc, &heappeak::OnFree), true);
        (void)installed;
        FStart = heappeak::g_live.load();
        heappeak::g_peak.store(FStart);
#endif
    }
    static bool Measured()
    {
#ifdef VELA_HEAP_HOOKS
        return true;
#else
        return false;
#endif
    }
    // Highest live heap since construction, above what was live then.
    int64_t Peak() const { return heappeak::g_peak.load() - FStart; }

private:
    int64_t FStart = 0;
};
