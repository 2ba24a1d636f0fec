/*
 * Holds the numeric resource identifier that the program's icon is loaded by.
 */
#pragma once

#define IDI_TARVELIN 101
