// FFmpeg's libraries, opened on the first movie call.
//
//   std::string Why;
//   if (!MovieFFmpeg_Open(&Why)) return Fail(Why);   // "cannot load libavcodec.so.59: ..."
//   AVFrame* pFrame = FF().av_frame_alloc();
//
// Only the movie kit, its writer and the benchmark's bare decode use FFmpeg,
// and the libraries bring a large tree of their own (codecs, image and
// hardware libraries, one of which runs an instruction valgrind does not
// know at load time).  Linked directly, every program and test would load and
// relocate that tree at start-up.  So the layer links none of it: the first
// movie call opens the libraries by their versioned run-time names (those of
// the headers the layer is built against, so the calls match) and finds each
// function the layer calls.  Where a library or a function is missing, the
// open fails with the loader's reason and the caller takes its failure path
// (a movie then fails as a missing file does).  The libraries stay open for
// the life of the process.
//
// FF() may be called only after MovieFFmpeg_Open answered true.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every FFmpeg function the layer calls, with the library that holds it.
#define MOVIE_FFMPEG_CALLS(X)                                                                          \
  X(Util, av_log_set_level)                                                                            \
  X(Util, av_malloc)                                                                                   \
  X(Util, av_free)                                                                                     \
  X(Util, av_freep)                                                                                    \
  X(Util, av_dict_set)                                                                                 \
  X(Util, av_dict_free)                                                                                \
  X(Util, av_frame_alloc)                                                                              \
  X(Util, av_frame_free)                                                                               \
  X(Util, av_frame_unref)                                                                              \
  X(Util, av_frame_get_buffer)                                                                         \
  X(Util, av_channel_layout_copy)                                                                      \
  X(Util, av_channel_layout_default)                                                                   \
  X(Codec, av_packet_alloc)                                                                            \
  X(Codec, av_packet_free)                                                                             \
  X(Codec, av_packet_unref)                                                                            \
  X(Codec, av_packet_move_ref)                                                                         \
  X(Codec, av_packet_rescale_ts)                                                                       \
  X(Codec, avcodec_find_decoder)                                                                       \
  X(Codec, avcodec_find_encoder)                                                                       \
  X(Codec, avcodec_alloc_context3)                                                                     \
  X(Codec, avcodec_free_context)                                                                       \
  X(Codec, avcodec_open2)                                                                              \
  X(Codec, avcodec_parameters_to_context)                                                              \
  X(Codec, avcodec_parameters_from_context)                                                            \
  X(Codec, avcodec_send_packet)                                                                        \
  X(Codec, avcodec_receive_frame)                                                                      \
  X(Codec, avcodec_send_frame)                                                                         \
  X(Codec, avcodec_receive_packet)                                                                     \
  X(Codec, avcodec_flush_buffers)                                                                      \
  X(Format, av_find_input_format)                                                                      \
  X(Format, av_find_best_stream)                                                                       \
  X(Format, av_read_frame)                                                                             \
  X(Format, av_interleaved_write_frame)                                                                \
  X(Format, av_write_trailer)                                                                          \
  X(Format, avformat_alloc_context)                                                                    \
  X(Format, avformat_alloc_output_context2)                                                            \
  X(Format, avformat_open_input)                                                                       \
  X(Format, avformat_find_stream_info)                                                                 \
  X(Format, avformat_close_input)                                                                      \
  X(Format, avformat_free_context)                                                                     \
  X(Format, avformat_new_stream)                                                                       \
  X(Format, avformat_write_header)                                                                     \
  X(Format, avio_alloc_context)                                                                        \
  X(Format, avio_context_free)                                                                         \
  X(Format, avio_open)                                                                                 \
  X(Format, avio_closep)                                                                               \
  X(Scale, sws_getCachedContext)                                                                       \
  X(Scale, sws_scale)                                                                                  \
  X(Scale, sws_freeContext)                                                                            \
  X(Resample, swr_alloc_set_opts2)                                                                     \
  X(Resample, swr_init)                                                                                \
  X(Resample, swr_get_out_samples)                                                                     \
  X(Resample, swr_convert)                                                                             \
  X(Resample, swr_free)

// The opened functions, under FFmpeg's own names.
struct tMovieFFmpeg {
#define MOVIE_FFMPEG_MEMBER(Lib, Name) decltype(&::Name) Name = nullptr;
  MOVIE_FFMPEG_CALLS(MOVIE_FFMPEG_MEMBER)
#undef MOVIE_FFMPEG_MEMBER
};

// Opens the libraries on the first call (thread-safe); true once they are
// open.  On failure *pWhy (when given) gets the loader's reason; a later call
// answers the same.
bool MovieFFmpeg_Open(std::string* pWhy);

// The opened functions.
const tMovieFFmpeg& FF();

// Whether a decoded picture's words are already native-order ARGB (alpha or
// padding in the top byte): the kit then needs no converter for it.
inline bool MovieFFmpeg_NativeArgb(int Format) { return Format == AV_PIX_FMT_0RGB32 || Format == AV_PIX_FMT_RGB32; }
