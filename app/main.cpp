/*
 * Runs the program without hooks and returns its exit code.
 */
#include "app/kovamain.h"

int main(int argc, char *argv[])
{
    return kovaMain(argc, argv);
}
