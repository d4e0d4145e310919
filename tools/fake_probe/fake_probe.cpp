// A stand-in for the network probe "Scandrel" that the "SIP Call..." entries start: it
// records how it was started and ends. It writes its working folder on the first line and
// each argument on a line of its own to the file named by $LZ_FAKE_PROBE_OUT, or to
// "fake_probe.txt" in its working folder. Exit code 0 when the file was written, 1 otherwise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* target = std::getenv("LZ_FAKE_PROBE_OUT");
    const std::string path = target && *target ? target : "fake_probe.txt";
    char folder[4096];
    if (!::getcwd(folder, sizeof folder))
        folder[0] = 0;
    std::string text = std::string(folder) + "\n";
    for (int i = 1; i < argc; ++i)
        text += std::string(argv[i]) + "\n";
    // Written to a temporary name and renamed, so a reader never sees half a file.
    const std::string temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return 1;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0)
        return 1;
    return 0;
}
