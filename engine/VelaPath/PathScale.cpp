/*
 * Scales point by point; when Dest is Source, the resize leaves the length unchanged.
 */
#include "VelaPath/PathScale.h"

#include "VelaUtils/Units.h"

void ScalePathPoints(const TPointArray& Source, double Kx, double Ky, TPointArray& Dest)
{
    Dest.resize(Source.size());
    for (size_t i = 0; i < Source.size(); ++i)
        Dest[i] = {RoundHalfEven(Source[i].X * Kx), RoundHalfEven(Source[i].Y * Ky)};
}
