// Counts every heap allocation of the benchmark binary, so that "no allocation once warm" is a
// measured figure. Single-threaded by design: the benchmarks run on one thread.
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

namespace {
std::size_t g_allocations = 0;
// Counted in usable sizes rather than requested ones, because a plain delete gets only the pointer
// and must subtract exactly what was added.
std::size_t g_liveBytes = 0;
// Requested sizes inside a recording window (to read a record's size without touching the engine).
constexpr std::size_t kMaxRecorded = 16;
std::size_t g_recorded[kMaxRecorded];
// Stops at kMaxRecorded, so allocations past the sixteenth in one window are counted in
// g_allocations but leave no size here.
std::size_t g_recordedCount = 0;
bool g_recording = false;

void* allocate(std::size_t n, std::size_t align) {
  // A successful new has to return a non-null pointer even for zero bytes, while malloc(0) may
  // return null, which the callers below would take for failure.
  if (n == 0) n = 1;
  // The plain forms pass 0 and so go to malloc. The size is rounded up to a multiple of the
  // alignment for aligned_alloc: 100 bytes at 64 become (100 + 63) / 64 * 64 = 128.
  void* p = align <= alignof(std::max_align_t) ? std::malloc(n) : std::aligned_alloc(align, (n + align - 1) / align * align);
  if (!p) return nullptr;
  ++g_allocations;
  g_liveBytes += malloc_usable_size(p);
  // Keeps the size asked for, before any rounding for alignment.
  if (g_recording && g_recordedCount < kMaxRecorded) g_recorded[g_recordedCount++] = n;
  return p;
}

void release(void* p) {
  if (!p) return;
  // The size has to be read before free, as the block may not be touched afterwards.
  g_liveBytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

std::size_t allocations() { return g_allocations; }
std::size_t liveBytes() { return g_liveBytes; }
void startRecording() {
  g_recordedCount = 0;
  g_recording = true;
}
// Copies at most max sizes but returns how many were recorded, so a result above max tells the
// caller that some were left out. The sizes stay until the next startRecording.
std::size_t stopRecording(std::size_t* out, std::size_t max) {
  g_recording = false;
  std::size_t n = g_recordedCount < max ? g_recordedCount : max;
  for (std::size_t i = 0; i < n; ++i) out[i] = g_recorded[i];
  return g_recordedCount;
}

}  // namespace bench

void* operator new(std::size_t n) {
  if (void* p = bench::allocate(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = bench::allocate(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = bench::allocate(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = bench::allocate(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand the null from a failed allocate to the caller instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return bench::allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return bench::allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return bench::allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return bench::allocate(n, static_cast<std::size_t>(a));
}

// Every form of delete can share release, since free takes memory from both malloc and
// aligned_alloc and the size is read from the block itself.
void operator delete(void* p) noexcept { bench::release(p); }
void operator delete[](void* p) noexcept { bench::release(p); }
void operator delete(void* p, std::size_t) noexcept { bench::release(p); }
void operator delete[](void* p, std::size_t) noexcept { bench::release(p); }
void operator delete(void* p, std::align_val_t) noexcept { bench::release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { bench::release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { bench::release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { bench::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { bench::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { bench::release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { bench::release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { bench::release(p); }
