// musl's math routines under their own names, for game and kit code that
// must compute the same results on every machine. The platform's sin() and
// friends differ between libraries and CPUs; these do not.
#pragma once

extern "C" {
double musl_sin(double);
double musl_cos(double);
double musl_tan(double);
double musl_asin(double);
double musl_acos(double);
double musl_atan(double);
double musl_atan2(double, double);
double musl_pow(double, double);
double musl_log10(double);
double musl_sqrt(double);
double musl_floor(double);
double musl_fabs(double);
float musl_sinf(float);
float musl_cosf(float);
float musl_tanf(float);
float musl_asinf(float);
float musl_acosf(float);
float musl_atanf(float);
float musl_atan2f(float, float);
float musl_powf(float, float);
float musl_expf(float);
float musl_hypotf(float, float);
float musl_sqrtf(float);
float musl_fabsf(float);
}
