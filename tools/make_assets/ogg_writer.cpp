/*
 * Encodes a stereo float buffer into an Ogg Vorbis file. It opens the file and sets up
 * libvorbisenc in variable-bitrate mode at the fixed quality. It writes the three header packets,
 * flushed onto their own pages, then feeds the audio in blocks and writes pages until a page
 * flagged end-of-stream has been written. All libvorbis and libogg objects are cleared on the way
 * out, whether or not writing succeeded, and any write or close failure becomes one error naming
 * the path.
 */
#include "tools/make_assets/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace assets {

// Frames handed to the encoder per analysis buffer; the last buffer takes what remains, e.g. 1000
// frames left gives one buffer of 1000.
static const int block_frames = 1024;

// True only when both the header and the body of the page were written in full.
static bool write_page(std::FILE* file, const ogg_page& page)
{
    return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file) ==
               static_cast<std::size_t>(page.body_len);
}

bool write_ogg(const std::string& path, const synth::Stereo& music, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    // Two channels, matching the left and right buffers copied in below.
    if (vorbis_encode_init_vbr(&info, 2, synth::sample_rate, vorbis_quality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(file);
        error = "libvorbisenc refused the encoding settings";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "ostrel");
    vorbis_comment_add_tag(&comment, "COMMENT", "synthesized by ostrel's make_assets");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_serial);

    bool ok = true;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    // The headers on pages of their own, as players expect.
    while (ok && ogg_stream_flush(&stream, &page) != 0) {
        ok = write_page(file, page);
    }

    // The frame count comes from the left channel alone; the right channel is read at the same
    // indices.
    const std::size_t frames = music.left.size();
    std::size_t done = 0;
    bool finished = false;
    // Each pass either submits one more block or, once every frame is in, signals end of stream
    // with a zero count, then drains whatever packets and pages the encoder has ready.
    while (ok && !finished) {
        if (done < frames) {
            const int count = static_cast<int>(std::min<std::size_t>(block_frames, frames - done));
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) {
                buffer[0][i] = music.left[done + i];
                buffer[1][i] = music.right[done + i];
            }
            vorbis_analysis_wrote(&dsp, count);
            done += static_cast<std::size_t>(count);
        } else {
            vorbis_analysis_wrote(&dsp, 0);   // end of stream
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page) != 0) {
                    ok = write_page(file, page);
                    // Set only after the page is written, so the final page still reaches the file
                    // before the loop stops.
                    if (ogg_page_eos(&page)) {
                        finished = true;
                    }
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // A failed close also counts as a failed write.
    if (std::fclose(file) != 0) {
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

}  // namespace assets
