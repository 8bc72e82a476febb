/*
 * Declares the identifiers by which media code names classes, interfaces, renderer services and
 * stream formats; it holds no values itself. Because the constants are extern, each one that is
 * used needs exactly one definition in the program, and a forgotten definition shows up only at
 * link time. Interface ids are what the QueryInterface implementations compare against, while the
 * media type and format ids go into the fields of an AM_MEDIA_TYPE.
 */
#pragma once
// Class and interface identities of the media layer.

#include "platform/base/Types.h"

// Classes.
extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_AsyncReader;  // "File Source (Async.)"
extern const CLSID CLSID_DSoundRender;
extern const CLSID CLSID_VideoMixingRenderer9;
extern const CLSID CLSID_EnhancedVideoRenderer;
extern const CLSID CLSID_LegacyAmFilterCategory;

// Interfaces.
extern const IID IID_IBaseFilter;
extern const IID IID_IPin;
extern const IID IID_IEnumPins;
extern const IID IID_IEnumFilters;
extern const IID IID_IEnumMediaTypes;
extern const IID IID_IFilterGraph;
extern const IID IID_IFilterGraph2;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_IMediaEventEx;
extern const IID IID_IMediaSeeking;
extern const IID IID_IBasicAudio;
extern const IID IID_IBasicVideo;
extern const IID IID_IVideoWindow;
extern const IID IID_IFileSourceFilter;
extern const IID IID_IPersist;
extern const IID IID_IMediaFilter;
extern const IID IID_IVMRFilterConfig9;
extern const IID IID_IVMRWindowlessControl9;
extern const IID IID_IVMRMixerControl9;
extern const IID IID_IVMRMixerBitmap9;
extern const IID IID_IVMRMonitorConfig9;
extern const IID IID_IMFGetService;
extern const IID IID_IMFVideoDisplayControl;
extern const IID IID_IMFVideoMixerControl;
extern const IID IID_IRunningObjectTable;
extern const IID IID_IMoniker;

// Services of the enhanced renderer.
extern const GUID MR_VIDEO_RENDER_SERVICE;
extern const GUID MR_VIDEO_MIXER_SERVICE;

// Media types, formats and time formats.
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIATYPE_Audio;
extern const GUID MEDIATYPE_Stream;
extern const GUID MEDIASUBTYPE_NULL;
// A format id tells the reader what pbFormat points to: MediaTypeFromCaps pairs this one with a
// VIDEOINFOHEADER and FORMAT_WaveFormatEx with a WAVEFORMATEX, so check the id before casting.
extern const GUID FORMAT_VideoInfo;
extern const GUID FORMAT_WaveFormatEx;
extern const GUID TIME_FORMAT_NONE;
extern const GUID TIME_FORMAT_MEDIA_TIME;
