/*
 * Holds the single service table, created on first use with null members.
 */
#include "platform/services.h"

Services &services()
{
    static Services s;
    return s;
}
