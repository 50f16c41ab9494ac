// Mono samples -> an Ogg Vorbis file (variable bit rate at `quality`, -0.1 to 1).
#include "tools/audio/OggEncoder.h"

#include <algorithm>

#include <vorbis/vorbisenc.h>

namespace content {

// Feeds float samples to libvorbis in chunks and gathers the finished Ogg pages in a byte vector.
// Blocks become packets and packets become pages, with the three header packets ahead of all
// audio. The encoder states build on one another, so they are cleared in reverse order of setup.
// Samples are expected within -1 to 1; a rate or quality the encoder refuses gives an empty
// vector.
std::vector<unsigned char> encodeOggVorbis(const std::vector<float>& samples, int rate, float quality, uint32_t serial) {
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The mask keeps the value non-negative as an int.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));
    ogg_page og;
    ogg_packet op;
    auto writePage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, comments, codebooks;
        // A decoder needs these three in this order. The flush after them ends their page, because
        // Vorbis audio has to start on a fresh one.
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og)) writePage(og);
    }
    constexpr size_t kChunk = 1024;
    for (size_t at = 0;; at += kChunk) {
        // 2500 samples go in as 1024, 1024 and 452, followed by one pass with 0.
        const size_t n = at < samples.size() ? std::min(kChunk, samples.size() - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + n), buffer[0]);
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 marks the end of the stream
        bool end = false;
        // The encoder buffers input, so one chunk may yield no block or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // The packet argument is null because packets come out of the bitrate calls below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    writePage(og);
                    if (ogg_page_eos(&og)) end = true;
                }
            }
        }
        if (n == 0 || end) break;
    }
    while (ogg_stream_flush(&os, &og)) writePage(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace content
