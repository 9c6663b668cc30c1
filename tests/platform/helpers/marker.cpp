// Records how it was started: its working directory and every argument (argv[0]
// included), each ended by a zero byte, in the file that $SKVT_MARKER_FILE names. The
// file appears complete or not at all.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char *argv[])
{
    const char *out = std::getenv("SKVT_MARKER_FILE");
    if (!out)
        return 1;
    std::string data;
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd))
        data += cwd;
    data.push_back('\0');
    for (int i = 0; i < argc; ++i) {
        data += argv[i];
        data.push_back('\0');
    }
    const std::string part = std::string(out) + ".part";
    std::FILE *f = std::fopen(part.c_str(), "wb");
    if (!f)
        return 1;
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (std::fclose(f) != 0 || !written)
        return 1;
    return std::rename(part.c_str(), out) == 0 ? 0 : 1;
}
