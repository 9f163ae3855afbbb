"""Sample databases (filled in below)."""


def create_missing(engine) -> None:
    pass
