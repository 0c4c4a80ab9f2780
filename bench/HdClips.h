/*
 * Builds two clips from one shared list of ffmpeg options, a synthetic 1280x720 test picture with
 * a 440 Hz tone. It is encoded once as MPEG-TS and once as HLS, each by its own ffmpeg run, so the
 * two clips hold the same content.
 */
#pragma once
// The 720p clips the playback benchmarks play live: hd.ts (H.264 + AAC in MPEG-TS, 10 s, a
// key frame every second) and its HLS form hd/index.m3u8, made with ffmpeg.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LiveMedia.h"

namespace pelnatro::bench {

// Makes the clips in folder and returns it. Throws std::runtime_error when ffmpeg fails.
inline std::filesystem::path MakeHdClips(const std::filesystem::path& folder) {
    const std::filesystem::path ffmpeg = test::MediaTool("ffmpeg");
    // These are the shared input and encoding options. At 25 frames per second, -g 25 places a key
    // frame every second, and -t 10 limits both clips to ten seconds.
    const std::vector<std::string> video = {"-v",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=size=1280x720:rate=25",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440",
                                            "-t",
                                            "10",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "veryfast",
                                            "-b:v",
                                            "2500k",
                                            "-g",
                                            "25",
                                            "-c:a",
                                            "aac"};
    std::vector<std::string> ts = video;
    // The format option and the output path go after the shared options, so the file takes every
    // encoding setting above.
    ts.insert(ts.end(), {"-f", "mpegts", (folder / "hd.ts").string()});
    if (test::RunProgram(ffmpeg, ts).exitCode != 0) {
        throw std::runtime_error("ffmpeg could not make the 720p clip");
    }
    // Makes the hd folder, which receives the playlist and its segments.
    std::filesystem::create_directories(folder / "hd");
    std::vector<std::string> hls = video;
    // Two-second segments over ten seconds give about five files named from seg-0.ts onward, and a
    // list size of 0 keeps every segment listed in index.m3u8.
    hls.insert(hls.end(),
               {"-f", "hls", "-hls_time", "2", "-hls_list_size", "0", "-hls_segment_filename",
                (folder / "hd" / "seg-%d.ts").string(), (folder / "hd" / "index.m3u8").string()});
    if (test::RunProgram(ffmpeg, hls).exitCode != 0) {
        throw std::runtime_error("ffmpeg could not make the 720p HLS clip");
    }
    return folder;
}

}  // namespace pelnatro::bench
