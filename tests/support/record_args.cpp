// Test helper: records the arguments it receives, so tests can compare them
// byte for byte with what was passed.
//
//   ORVEX_RECORD_FILE      file that receives, per argument, its byte length in
//                          decimal, a newline, the raw bytes and a newline
//   ORVEX_RECORD_CWD_FILE  file that receives the working directory
//   ORVEX_RECORD_EXIT      exit status (default 0)
//   ORVEX_RECORD_CRASH=1   abort() instead of exiting
//
// It also writes "out:<first argument>" to stdout and "err:<first argument>" to stderr.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool WriteFile(const char* pszPath, const std::string& sContent)
{
    FILE* pFile = std::fopen(pszPath, "wb");
    if (!pFile) {
        std::fprintf(stderr, "record_args: cannot open %s: %s\n", pszPath, std::strerror(errno));
        return false;
    }
    const bool bWritten = std::fwrite(sContent.data(), 1, sContent.size(), pFile) == sContent.size();
    const bool bClosed = std::fclose(pFile) == 0;
    if (!bWritten || !bClosed) {
        std::fprintf(stderr, "record_args: cannot write %s\n", pszPath);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* pszRecordFile = std::getenv("ORVEX_RECORD_FILE")) {
        std::string sRecord;
        for (int nIndex = 1; nIndex < argc; ++nIndex) {
            const std::string sArgument = argv[nIndex];
            sRecord += std::to_string(sArgument.size());
            sRecord += '\n';
            sRecord += sArgument;
            sRecord += '\n';
        }
        if (!WriteFile(pszRecordFile, sRecord))
            return 125;
    }

    if (const char* pszCwdFile = std::getenv("ORVEX_RECORD_CWD_FILE")) {
        char szCwd[4096];
        if (!::getcwd(szCwd, sizeof szCwd)) {
            std::fprintf(stderr, "record_args: getcwd failed: %s\n", std::strerror(errno));
            return 125;
        }
        if (!WriteFile(pszCwdFile, szCwd))
            return 125;
    }

    const char* pszFirst = argc > 1 ? argv[1] : "";
    std::printf("out:%s\n", pszFirst);
    std::fprintf(stderr, "err:%s\n", pszFirst);
    std::fflush(stdout);

    const char* pszCrash = std::getenv("ORVEX_RECORD_CRASH");
    if (pszCrash && std::strcmp(pszCrash, "1") == 0) {
        // No core file: the crash is wanted and would only litter the build folder.
        const struct rlimit noCore = {0, 0};
        if (::setrlimit(RLIMIT_CORE, &noCore) != 0)
            std::fprintf(stderr, "record_args: cannot switch off core files: %s\n", std::strerror(errno));
        std::abort();
    }

    const char* pszExit = std::getenv("ORVEX_RECORD_EXIT");
    if (!pszExit || !*pszExit)
        return 0;
    char* pszEnd = nullptr;
    const long nExit = std::strtol(pszExit, &pszEnd, 10);
    if (*pszEnd != '\0') {
        std::fprintf(stderr, "record_args: ORVEX_RECORD_EXIT is not a number: %s\n", pszExit);
        return 125;
    }
    return static_cast<int>(nExit);
}
