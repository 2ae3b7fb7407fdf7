! Reads back the six records of write_records.f90 from the file named on the command line and
! ends with exit code 0 only when every value and the end of the file are where they belong.
program read_records
  implicit none
  character(len=512) :: path
  character(len=4) :: name, blanks
  integer(4) :: ints(5), expected_ints(5) = [1, -2, 300000, 4, 2147483647]
  integer(4) :: n1, n2
  real(4) :: reals(100)
  real(8) :: doubles(3)
  character(len=70000) :: big
  integer :: i, u, ios

  call get_command_argument(1, path)
  open(newunit=u, file=trim(path), form='unformatted', access='sequential', status='old')
  read(u) name
  if (name /= 'XYZW') call fail('name record')
  read(u) ints
  if (any(ints /= expected_ints)) call fail('integer record')
  read(u)
  read(u) reals
  do i = 1, 100
    if (reals(i) /= i * 0.5) call fail('real record')
  end do
  read(u) blanks, n1, n2, doubles
  if (blanks /= '    ' .or. n1 /= 3 .or. n2 /= 7) call fail('mixed record')
  do i = 1, 3
    if (doubles(i) /= real(i, 8) / 3.0d0) call fail('double values')
  end do
  read(u) big
  do i = 1, len(big)
    if (big(i:i) /= achar(65 + mod(i - 1, 26))) call fail('long record')
  end do
  read(u, iostat=ios)
  if (ios >= 0) call fail('records after the last')
  close(u)
  print '(a)', 'read_records: all records as expected'

contains

  subroutine fail(what)
    character(len=*), intent(in) :: what
    print '(2a)', 'read_records: wrong ', what
    error stop 1
  end subroutine fail
end program read_records
