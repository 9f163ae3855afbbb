select '€ é“quoted”' as t

