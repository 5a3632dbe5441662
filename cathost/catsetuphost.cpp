#include "cathost/catsetuphost.h"
