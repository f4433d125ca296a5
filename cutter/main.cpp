/*
 * Hands the command line to cutter_main, which never returns.
 */
#include "cutter/cutter.h"

int main(int argc, char** argv) { cutter::cutter_main(argc, argv); }
