#pragma once
// Lets one instance of the program run: a named mutex that exists for as long as the first instance lives.

#include "platform/base/Types.h"

class CEkSingleInstance {
 public:
  // Creates (or opens) the named mutex without taking it and remembers whether it already existed.
  explicit CEkSingleInstance(const WCHAR* name);
  virtual ~CEkSingleInstance();
  CEkSingleInstance(const CEkSingleInstance&) = delete;
  CEkSingleInstance& operator=(const CEkSingleInstance&) = delete;

  // True when another instance (or another guard in this one) created the mutex first.
  bool IsAlreadyRunning() const;

 private:
  HANDLE m_hMutex;         // the named mutex; null when it could not be created
  DWORD m_dwCreateError;   // the error code the creation left; 183 when the mutex already existed
};
