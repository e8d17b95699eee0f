#!/usr/bin/perl
# Writes unicode_case_table.cpp: the simple upper-case, lower-case and
# case-folding mappings of Unicode as ranges of code points that move by the
# same distance, from the Unicode data of the Perl that runs it.
#   perl platform/odbc/unicode_case_table.pl > platform/odbc/unicode_case_table.cpp
use strict;
use warnings;
use Unicode::UCD qw(prop_invmap);

sub ranges {
  my ($property) = @_;
  my ($list, $map, $format) = prop_invmap($property);
  die "unexpected format $format of $property\n" unless $format eq 'a';
  my @out;
  for my $i (0 .. $#$list) {
    next if ref $map->[$i] || $map->[$i] == 0;  # 0: the code point itself
    my $last = ($i < $#$list ? $list->[$i + 1] : 0x110000) - 1;
    my $delta = $map->[$i] - $list->[$i];
    # Neighbouring ranges that move by the same distance become one.
    if (@out && $out[-1][1] + 1 == $list->[$i] && $out[-1][2] == $delta) {
      $out[-1][1] = $last;
    } else {
      push @out, [$list->[$i], $last, $delta];
    }
  }
  return @out;
}

my %tables = (kUpperRanges => 'Simple_Uppercase_Mapping', kLowerRanges => 'Simple_Lowercase_Mapping',
              kFoldRanges => 'Simple_Case_Folding');
print "// The simple case mappings of Unicode ", Unicode::UCD::UnicodeVersion(),
      ", written by unicode_case_table.pl.\n";
print "#include \"unicode_case.h\"\n\nnamespace hb::odbc {\n";
for my $name (sort keys %tables) {
  my @r = ranges($tables{$name});
  print "\nextern const case_range ${name}[] = {\n";
  printf "    {0x%04X, 0x%04X, %d},\n", @$_ for @r;
  print "};\nextern const size_t ${name}Count = ", scalar(@r), ";\n";
}
print "\n}  // namespace hb::odbc\n";
