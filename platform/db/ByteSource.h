// Random-access bytes of one table or memo file: a file read with pread (nothing is loaded
// up front, so a table of a million records opens without reading them) or a block of memory
// (fuzzing, tests).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class TByteSource {
public:
    virtual ~TByteSource() = default;
    // The file name used in messages.
    const std::string& Name() const { return FName; }
    int64_t Size() const { return FSize; }
    // Exactly count bytes at offset; raises EDatabaseError naming the file when they are not there.
    void ReadAt(int64_t offset, void* buffer, int64_t count) const;
    // Up to count bytes at offset; returns how many were read.
    virtual int64_t ReadSome(int64_t offset, void* buffer, int64_t count) const = 0;
    // A read-only C stream over the same bytes, for C libraries that read through one; the
    // caller closes it, before this source goes. Its seeks cost no system call. Null when it
    // cannot be made.
    std::FILE* OpenStdio() const;

    // Opens a file; raises EDatabaseError when it is missing, a folder or unreadable.
    static std::unique_ptr<TByteSource> FromFile(const std::string& fileName);
    static std::unique_ptr<TByteSource> FromMemory(std::string name, std::string bytes);

protected:
    std::string FName;
    int64_t FSize = 0;
};

// The file beside fileName whose name differs only in its extension (compared without case),
// trying each extension in turn; empty when there is none.
std::string FindCompanionFile(const std::string& fileName, std::initializer_list<const char*> extensions);
// The name a companion of fileName with extension (".fpt") would have, its extension in upper
// case when the table's is ("BOOKS.DBF" -> "BOOKS.FPT").
std::string CompanionName(const std::string& fileName, std::string extension);
// The last part of a path, for messages.
std::string BaseName(const std::string& fileName);
