// ostrivo-bench: performance figures, one subcommand per measured area.
//   ostrivo-bench <subcommand> [arguments]
#include "core/services.h"

#include <cstdio>
#include <cstring>

// Each runner's return value becomes the process's exit status, since main returns it directly.
int BenchMotion(int argc, char **argv);
int BenchRecord(int argc, char **argv);
int BenchPipeline(int argc, char **argv);
int BenchCameras(int argc, char **argv);
int BenchSoak(int argc, char **argv);

namespace {

struct TBenchCommand
{
    const char *Name;
    int (*Run)(int argc, char **argv); // gets the arguments after the subcommand's name
    const char *Help;
};

// The lookup in main compares names exactly and takes the first match; the usage text lists the
// entries in this order.
const TBenchCommand Commands[] = {
    {"motion", BenchMotion, "motion scan against the SSE2 sum-of-absolute-differences floor, 720p and 1080p"},
    {"record", BenchRecord, "encoding cost per 720p frame and file size per minute, MPEG-4 and uncompressed"},
    {"cameras", BenchCameras, "the whole program with N cameras on one simulated stream against TurboJPEG decoding alone"},
    {"soak", BenchSoak, "the whole program with N alarming, recording, mailing cameras for M minutes: memory, descriptors, stalls, emails"},
    {"pipeline", BenchPipeline, "decode + motion analysis + hand-off of a 720p MJPEG stream against TurboJPEG decoding alone"},
};

// Lists every subcommand and returns 2, the exit status for a malformed call; "%-10s" pads each
// name to ten columns so the help texts line up.
int Usage()
{
    std::fprintf(stderr, "usage: ostrivo-bench <subcommand> [arguments]\nsubcommands:\n");
    for (const TBenchCommand &command : Commands)
        std::fprintf(stderr, "  %-10s %s\n", command.Name, command.Help);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a subcommand name there is nothing to dispatch.
    if (argc < 2)
        return Usage();
    TServices services;  // the measured parts in this process read the clock, the texts and the settings
    // Skipping both the program name and the subcommand name means "ostrivo-bench cameras 8" hands
    // the runner argc 1 and argv {"8"}.
    for (const TBenchCommand &command : Commands)
        if (std::strcmp(argv[1], command.Name) == 0)
            return command.Run(argc - 2, argv + 2);
    std::fprintf(stderr, "ostrivo-bench: unknown subcommand \"%s\"\n", argv[1]);
    return Usage();
}
