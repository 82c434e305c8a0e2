#pragma once
// Hands work from any thread to the GUI thread. Workers never touch widgets:
// they post (fire and forget) or call and wait for the GUI thread's answer.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <type_traits>
#include <utility>

namespace platform::gui {

inline bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// Runs fn on the GUI thread and returns its result; blocks a worker until done.
template <typename Fn>
auto CallOnGuiThread(Fn&& fn) -> std::invoke_result_t<Fn> {
  using Result = std::invoke_result_t<Fn>;
  if (OnGuiThread()) return fn();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Fn>(fn),
                              Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Queues fn to run later on the GUI thread of `context` (dropped if it dies first).
template <typename Fn>
void PostToGuiThread(QObject* context, Fn&& fn) {
  QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

}  // namespace platform::gui
