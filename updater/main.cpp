/*
 * Passes the command line on to updater_main(), which does the work.
 */
#include "updater/updater.h"

int main(int argc, char** argv) { updater::updater_main(argc, argv); }
