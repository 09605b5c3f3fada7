/*
 * Hands the command line to RQApplicationMain::run and returns its exit code.
 */
#include "app/shell/RQApplicationMain.h"

int main(int argc, char* argv[])
{
    return RQApplicationMain::run(argc, argv);
}
