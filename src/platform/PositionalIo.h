#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Whole reads and writes at a position of a file (pread, pwrite), going on after an
// interruption or a short transfer. The reason of a failure goes to *pqsError, not to
// the log: the caller knows what was read or written; with pnErrno the system's error
// number goes there too (0 for a file that ends early), so the caller can tell the
// system's failure from the input's.

// Reads exactly nSize bytes at nOffset; a file that ends before is a failure.
bool ReadAllAt(int nFd, void* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError,
               int* pnErrno = nullptr);
bool WriteAllAt(int nFd, const void* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError,
                int* pnErrno = nullptr);
