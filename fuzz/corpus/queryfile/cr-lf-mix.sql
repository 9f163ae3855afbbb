line1line2
line3

last