#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Whole reads and writes at a position of a file (pread, pwrite), going on after an
// interruption or a short transfer. The reason of a failure goes to *pqsError, not to
// the log: the caller knows what was read or written.

// Reads exactly nSize bytes at nOffset; a file that ends before is a failure.
bool ReadAllAt(int nFd, void* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError);
bool WriteAllAt(int nFd, const void* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError);
