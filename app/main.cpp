/*
 * Entry point: hands the command line to pgnViewerMain and returns its result.
 */
#include "app/pgnViewer.h"

int main(int argc, char** argv)
{
    return pgnViewerMain(argc, argv);
}
