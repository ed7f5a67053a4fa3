/* The Ogg Vorbis decoder's implementation, compiled once here (as C, without the project's
   warnings: it is third-party code). OggFile.cpp includes only its declarations. */
#include <stb/stb_vorbis.h>
