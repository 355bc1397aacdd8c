/*
 * Counts this process's threads from a snapshot of all threads on the system, keeping those owned
 * by this process; -1 without a snapshot.
 */
#include <windows.h>
// After <windows.h>, which it needs.
#include <tlhelp32.h>

#include "support/thread_count.h"

namespace appdu::testing {

int ThreadCount() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  const DWORD process = GetCurrentProcessId();
  THREADENTRY32 entry;
  // Thread32First needs dwSize set to the structure's size.
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == process) ++count;
  CloseHandle(snapshot);
  return count;
}

}  // namespace appdu::testing
