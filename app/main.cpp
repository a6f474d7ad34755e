/*
 * Hands the command line to runHEdit and returns its exit code.
 */
#include "app/HEdit.h"

int main(int argc, char **argv)
{
    return runHEdit(argc, argv);
}
