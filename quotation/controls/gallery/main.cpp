// qv-gallery: the market program's controls on pages of their own.
#include "quotation/controls/gallery/Gallery.h"

int main(int argc, char** argv) { return RunGallery(argc, argv); }
