/*
 * Passes the command line on to finder_main and does nothing else.
 */
#include "finder/finder.h"

int main(int argc, char** argv) { finder::finder_main(argc, argv); }
