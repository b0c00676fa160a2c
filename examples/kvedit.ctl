examples/korvel.cfg   Main configuration, 13 sections
examples/areas.cfg    Echo areas, an End section
examples/route.cfg    Routing and packing, tab columns
examples/links.cfg    Пароли линков, без секций
