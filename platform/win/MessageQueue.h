#pragma once
// The thread's queue: calls sent from other threads, posted messages, raw host input and the quit flag.
// Every member function is safe from any thread unless it says otherwise.

#include "platform/base/Types.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace kestu {

struct RawInput {
  enum class Kind { Mouse, Key, Close } m_kind;  // what the host reported
  MouseAction m_action;                          // for Mouse
  POINT m_pt;                                    // for Mouse, screen coordinates
  int m_vk;                                      // for Key
  bool m_bDown;                                  // for Key
  DWORD m_time;                                  // tick count when it arrived
};

class MessageQueue {
 public:
  static MessageQueue& Get();

  void Post(const MSG& msg);
  // Runs on the user-interface thread at its next fetch, before posted messages.
  void PostCall(std::function<void()> call);
  void PushInput(const RawInput& input);
  void Quit(int code);

  std::optional<std::function<void()>> TakeCall();
  // The first posted message that passes the filter (hWnd null passes all); removed when remove is set.
  std::optional<MSG> FindPosted(HWND filter, UINT min, UINT max, bool remove);
  std::optional<RawInput> TakeInput();
  // Returns the quit code once it was asked for; the flag is cleared when remove is set.
  std::optional<int> FindQuit(bool remove);
  void DropWindow(HWND hWnd);
  void Clear();

  // Blocks the user-interface thread until something is queued or timeoutMs passes (negative: no limit).
  void Wait(int timeoutMs);
  void Wake();
  bool HasWork();

 private:
  MessageQueue();
  bool HasWorkLocked() const;

  std::mutex m_lock;  // guards every field below
  std::condition_variable m_cond;
  std::deque<std::function<void()>> m_calls;
  std::deque<MSG> m_posted;
  std::deque<RawInput> m_input;
  bool m_bQuit = false;
  int m_quitCode = 0;
  unsigned long m_wakeSerial = 0;
  std::atomic<bool> m_bHostWakePending{false};  // a host wake-up was sent and its wait has not begun again
};

}  // namespace kestu
