#pragma once
// The one place that picks the coroutine header. The web build's standard library (libc++ 13)
// still keeps coroutines under <experimental/coroutine>; everything else includes this file and
// names them through eng::co.
#if defined(__EMSCRIPTEN__) || !__has_include(<coroutine>)
#include <experimental/coroutine>
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::co
#else
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::co
#endif
