/*
 * Serves the bytes of a table or memo file from a descriptor or from memory behind one interface,
 * and finds or names the files that belong beside a table. The derived classes supply ReadSome,
 * which may come back short; ReadAt builds on it and turns a short count into an exception.
 * OpenStdio goes through ReadSome too, with a position and window kept per stream, so two streams
 * over one source do not disturb each other.
 */
#include "platform/db/ByteSource.h"

#include "platform/db/DbError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Owns the descriptor and closes it when destroyed. pread leaves the descriptor's own position
// alone, so reads need no order among themselves.
class TFileSource : public TByteSource {
public:
    TFileSource(const std::string& fileName, int fd, int64_t size) : FFd(fd)
    {
        FName = fileName;
        FSize = size;
    }
    ~TFileSource() override { ::close(FFd); }
    int64_t ReadSome(int64_t offset, void* buffer, int64_t count) const override
    {
        int64_t done = 0;
        // pread may deliver less than asked, so the loop goes on until count is met. End of file
        // and a read error both end it, and the caller sees just the shorter count.
        while (done < count) {
            ssize_t n = ::pread(FFd, static_cast<char*>(buffer) + done, size_t(count - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }

private:
    int FFd;
};

class TMemorySource : public TByteSource {
public:
    TMemorySource(std::string name, std::string bytes) : FBytes(std::move(bytes))
    {
        FName = std::move(name);
        FSize = int64_t(FBytes.size());
    }
    int64_t ReadSome(int64_t offset, void* buffer, int64_t count) const override
    {
        // Past this check FSize - offset is at least 1. With 10 bytes, offset 8 and count 5, two
        // bytes are copied.
        if (offset < 0 || offset >= FSize || count <= 0)
            return 0;
        int64_t n = std::min(count, FSize - offset);
        std::memcpy(buffer, FBytes.data() + offset, size_t(n));
        return n;
    }

private:
    std::string FBytes;
};

// The C stream's state: where it reads next, and a read-ahead window. pxlib reads every data
// block of a table several times while it opens it (600 MB for a table of 87 MB); served from
// the window those reads cost a copy instead of a system call each.
struct TStdioCookie {
    static constexpr int64_t kWindow = 256 * 1024;
    const TByteSource* Source = nullptr;
    int64_t Pos = 0;
    std::vector<char> Window;  // allocated on the first read, no larger than the file
    int64_t WindowAt = 0, WindowLen = 0;
};

ssize_t CookieRead(void* cookie, char* buf, size_t size)
{
    auto* c = static_cast<TStdioCookie*>(cookie);
    int64_t want = int64_t(size);
    // Large requests go straight to the source and leave the window as it was. The rest are
    // smaller than both kWindow and the file, so they fit in the window.
    if (want >= TStdioCookie::kWindow || want >= c->Source->Size()) {
        int64_t n = c->Source->ReadSome(c->Pos, buf, want);
        c->Pos += n;
        return ssize_t(n);
    }
    // The window must hold the whole request, or it is refilled from Pos. With 262144 bytes from
    // 0, a read of 4096 at 262000 would end at 266096, so the window moves to 262000.
    if (c->Pos < c->WindowAt || c->Pos + want > c->WindowAt + c->WindowLen) {
        if (c->Window.empty())
            c->Window.resize(size_t(std::clamp<int64_t>(c->Source->Size(), 1, TStdioCookie::kWindow)));
        c->WindowAt = c->Pos;
        c->WindowLen = c->Source->ReadSome(c->Pos, c->Window.data(), int64_t(c->Window.size()));
    }
    int64_t n = std::max<int64_t>(0, std::min(want, c->WindowAt + c->WindowLen - c->Pos));
    std::memcpy(buf, c->Window.data() + (c->Pos - c->WindowAt), size_t(n));
    c->Pos += n;
    return ssize_t(n);
}

int CookieSeek(void* cookie, off64_t* offset, int whence)
{
    auto* c = static_cast<TStdioCookie*>(cookie);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? c->Pos : c->Source->Size();
    // Only a position before the start is refused. One past the end is accepted, and reads there
    // return 0, which the stream takes as end of file.
    if (base + *offset < 0)
        return -1;
    c->Pos = base + *offset;
    *offset = c->Pos;
    return 0;
}

// Runs from fclose and frees the cookie alone; the source belongs to someone else.
int CookieClose(void* cookie)
{
    delete static_cast<TStdioCookie*>(cookie);
    return 0;
}

}  // namespace

std::FILE* TByteSource::OpenStdio() const
{
    auto* cookie = new TStdioCookie;
    cookie->Source = this;
    cookie_io_functions_t io{CookieRead, nullptr, CookieSeek, CookieClose};
    std::FILE* f = fopencookie(cookie, "rb", io);
    if (!f)
        delete cookie;
    return f;
}

void TByteSource::ReadAt(int64_t offset, void* buffer, int64_t count) const
{
    if (count <= 0)
        return;
    // The order matters: once offset lies within 0 to FSize, the subtraction cannot go negative,
    // and offset + count, which could overflow, is never formed. ReadSome runs last and catches a
    // file that shrank after FSize was taken.
    if (offset < 0 || offset > FSize || count > FSize - offset || ReadSome(offset, buffer, count) != count)
        throw EDatabaseError(BaseName(FName) + ": unexpected end of file at offset " + std::to_string(offset));
}

std::unique_ptr<TByteSource> TByteSource::FromFile(const std::string& fileName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EDatabaseError("Cannot open table file \"" + fileName + "\". " + std::strerror(errno));
    struct stat st {};
    // Opening a folder read-only succeeds, so the type is checked here. No object owns fd yet,
    // hence the close before the throw.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EDatabaseError("Cannot open table file \"" + fileName + "\". It is not a regular file");
    }
    return std::make_unique<TFileSource>(fileName, fd, int64_t(st.st_size));
}

std::unique_ptr<TByteSource> TByteSource::FromMemory(std::string name, std::string bytes)
{
    return std::make_unique<TMemorySource>(std::move(name), std::move(bytes));
}

std::string FindCompanionFile(const std::string& fileName, std::initializer_list<const char*> extensions)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(fileName);
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::string stem = p.stem().string();
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Extension order outranks case: a differently cased match for the first extension wins over
    // an exact match for the second.
    for (const char* ext : extensions) {
        fs::path exact = dir / (stem + ext);
        if (fs::is_regular_file(exact, ec))
            return exact.string();
        // Tables copied from other systems keep whatever case their memo file had.
        std::string want = lower(stem + ext);
        // The error_code forms keep a folder that cannot be listed from throwing; the search then
        // finds nothing there.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && lower(it->path().filename().string()) == want)
                return it->path().string();
    }
    return {};
}

std::string CompanionName(const std::string& fileName, std::string extension)
{
    std::filesystem::path p(fileName);
    std::string own = p.extension().string();
    // Upper case means an extension without lower-case letters, so ".Dbf" or no extension leaves
    // the new one as given.
    bool upper = !own.empty() && std::none_of(own.begin(), own.end(), [](unsigned char c) { return std::islower(c); });
    if (upper)
        for (char& c : extension)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return p.replace_extension(extension).string();
}

std::string BaseName(const std::string& fileName)
{
    return std::filesystem::path(fileName).filename().string();
}
