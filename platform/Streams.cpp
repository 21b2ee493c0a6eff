/*
 * Implements byte streams in memory and over C stdio files behind one interface. The base class
 * builds size, exact transfers and copying on the virtual Read, Write and Seek. Read and Write
 * report a short transfer as a smaller count, which ReadBuffer and WriteBuffer turn into an
 * exception. The memory stream loads and saves itself through a temporary file stream. The two
 * path helpers at the end are independent of the streams.
 */
#include "platform/Streams.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

int64_t TStream::Size()
{
    int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    if (pos < 0)
        return -1;
    // Going to the end moves the position, so the one saved above is restored before returning.
    int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    // A count of 0 rewinds source and takes its whole size; any other count copies from where
    // source stands.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // Chunks hold at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928.
    std::vector<char> buf(size_t(std::min<int64_t>(count, 1 << 16)));
    int64_t done = 0;
    while (done < count) {
        int64_t n = std::min<int64_t>(count - done, int64_t(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        done += n;
    }
    return done;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // FPos may lie past the end after a Seek; that reads as the end.
    if (count <= 0 || FPos >= int64_t(FData.size()))
        return 0;
    int64_t n = std::min<int64_t>(count, int64_t(FData.size()) - FPos);
    std::memcpy(buffer, FData.data() + FPos, size_t(n));
    FPos += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Bytes past the end are appended rather than zero-filled first and then overwritten.
    const auto* bytes = static_cast<const char*>(buffer);
    const size_t pos = size_t(FPos), n = size_t(count), size = FData.size();
    if (pos > size)
        FData.resize(pos);  // a gap left by seeking past the end reads as zeros
    // With 10 bytes held and FPos at 8, writing 5 overwrites 2 and appends 3, leaving 13.
    const size_t overwrite = std::min(n, FData.size() - pos);
    std::memcpy(FData.data() + pos, bytes, overwrite);
    FData.append(bytes + overwrite, n - overwrite);
    FPos += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent   ? FPos
                                                      : int64_t(FData.size());
    // Clamped at 0 but not at the end: a later Write fills the gap.
    FPos = std::max<int64_t>(0, base + offset);
    return FPos;
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    TFileStream f(fileName, TFileMode::fmOpenRead);
    int64_t n = f.Size();
    FData.assign(size_t(std::max<int64_t>(n, 0)), '\0');
    f.ReadBuffer(FData.data(), int64_t(FData.size()));
    FPos = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const
{
    TFileStream f(fileName, TFileMode::fmCreate);
    f.WriteBuffer(FData.data(), int64_t(FData.size()));
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName)
{
    // "w+b" empties an existing file, while "r+b" needs the file to exist.
    const char* m = mode == TFileMode::fmOpenRead ? "rb" : mode == TFileMode::fmCreate ? "w+b" : "r+b";
    FFile = std::fopen(fileName.c_str(), m);
    if (!FFile) {
        const char* what = mode == TFileMode::fmCreate ? "Cannot create file" : "Cannot open file";
        throw EFOpenError(std::string(what) + " \"" + fileName + "\". " + std::strerror(errno));
    }
    // On Linux fopen can open a folder for reading, so the open handle is checked here instead of
    // failing at the first read.
    if (mode == TFileMode::fmOpenRead) {
        struct stat st{};
        if (fstat(fileno(FFile), &st) == 0 && S_ISDIR(st.st_mode)) {
            // The destructor does not run when a constructor throws, so the file is closed here.
            std::fclose(FFile);
            FFile = nullptr;
            throw EFOpenError("Cannot open file \"" + fileName + "\". It is a folder");
        }
    }
}

TFileStream::~TFileStream()
{
    if (FFile)
        std::fclose(FFile);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    return int64_t(std::fread(buffer, 1, size_t(count), FFile));
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    return int64_t(std::fwrite(buffer, 1, size_t(count), FFile));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
               : origin == TSeekOrigin::soCurrent   ? SEEK_CUR
                                                    : SEEK_END;
    if (fseeko(FFile, offset, whence) != 0)
        return -1;
    return ftello(FFile);
}

bool FileExists(const std::string& fileName)
{
    // With an error code the test does not throw: a path that cannot be examined gives false, as
    // does a folder.
    std::error_code ec;
    return std::filesystem::is_regular_file(fileName, ec);
}

std::string ProgramDir()
{
    std::error_code ec;
    // Linux links this path to the running executable; if it cannot be read, the current folder
    // stands in.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return p.parent_path().string() + "/";
}
