# Sourced by the side-by-side benchmarks: make_clip <width> <height> <seconds> prints the path of an H.264/AAC
# MP4 of that size and length, made once into $KESTU_BENCH_MEDIA (default /tmp/kestu-bench-media) the way
# people's files are made: x264enc's defaults (medium preset, 250-frame GOP), AAC stereo 48 kHz, 30 fps,
# SMPTE bars with the running time over them and a tone.
make_clip() {
  local w=$1 h=$2 s=$3 dir=${KESTU_BENCH_MEDIA:-/tmp/kestu-bench-media}
  local out=$dir/clip-${w}x${h}-${s}s.mp4
  if [[ ! -s $out ]]; then
    mkdir -p "$dir"
    gst-launch-1.0 -q -e \
      videotestsrc num-buffers=$((s * 30)) pattern=smpte ! "video/x-raw,width=$w,height=$h,framerate=30/1" \
        ! timeoverlay font-desc="Sans 24" ! videoconvert ! video/x-raw,format=I420 ! x264enc ! h264parse ! queue ! mp4mux name=mux \
        ! filesink location="$out.part" \
      audiotestsrc num-buffers=$((s * 48000 / 1024)) samplesperbuffer=1024 freq=440 volume=0.3 \
        ! "audio/x-raw,rate=48000,channels=2" ! audioconvert ! avenc_aac ! aacparse ! queue ! mux. \
      >/dev/null 2>&1 && mv "$out.part" "$out" || { rm -f "$out.part"; echo "could not make $out" >&2; return 1; }
  fi
  echo "$out"
}
